// Throw-away TLS files for tests: a CA and a server certificate it signs,
// valid for "localhost" and 127.0.0.1, written as PEM files into a folder.
// Point the client at ca_file (SSL_CERT_FILE, CURL_CA_BUNDLE) and give the
// service cert_file and key_file; host-name checks stay on.
#pragma once

#include "result.hpp"

#include <string>

namespace local_service {

struct TestCertificates {
    std::string ca_file;
    std::string cert_file;
    std::string key_file;
};

Result<TestCertificates> make_test_certificates(const std::string& folder);

}  // namespace local_service
