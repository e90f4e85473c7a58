// Makes the CA and server certificate with OpenSSL's own API (EC P-256 keys,
// SHA-256 signatures, one day of validity).
#include "test_certificates.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>

namespace local_service {
namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

// Builds one extension from OpenSSL's configuration-style text and appends it to cert. Text that
// OpenSSL cannot parse for this nid gives false and leaves cert unchanged.
bool add_ext(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    // X509V3_set_ctx leaves the database pointer alone, so it must be cleared here or it would
    // stay uninitialised stack memory.
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) return false;
    // X509_add_ext stores a copy, so ext is still ours and is freed whether or not the call
    // succeeded.
    bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// With a null issuer and issuer_key the certificate signs itself; otherwise both must belong to
// the same CA. A failed extension or signature gives an empty Cert.
Cert make_cert(EVP_PKEY* key, const char* common_name, X509* issuer, EVP_PKEY* issuer_key, long serial, bool ca) {
    Cert cert(X509_new(), X509_free);
    if (!cert) return cert;
    // The field counts from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Starting a minute in the past lets a peer whose clock lags slightly accept the certificate
    // at once.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name), -1,
                               -1, 0);
    // A self-signed certificate takes its issuer name from its own subject, so the subject has to
    // be filled in before this.
    X509* signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    bool ok = ca ? add_ext(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE") &&
                       add_ext(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign")
                 : add_ext(cert.get(), signer, NID_basic_constraints, "CA:FALSE") &&
                       add_ext(cert.get(), signer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1") &&
                       add_ext(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    // Signing comes last because the signature covers every field and extension set above.
    if (!ok || X509_sign(cert.get(), issuer_key ? issuer_key : key, EVP_sha256()) == 0) cert.reset();
    return cert;
}

// Writes the certificate if cert is set, otherwise the key, which goes out unencrypted because no
// cipher is passed.
bool write_pem(const std::string& path, X509* cert, EVP_PKEY* key) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    bool ok = cert ? PEM_write_X509(f, cert) == 1 : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // fclose stands first so that the file is closed even after a failed write; its result also
    // reports buffered data that could not be flushed.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

// The folder must already exist. The CA key is never written, so nothing further can be signed
// with this CA after the return. A failure midway leaves the files already written.
Result<TestCertificates> make_test_certificates(const std::string& folder) {
    Key ca_key(EVP_EC_gen("P-256"), EVP_PKEY_free), server_key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    if (!ca_key || !server_key) return Result<TestCertificates>::fail("cannot make EC keys");
    Cert ca = make_cert(ca_key.get(), "Tarnwick test CA", nullptr, nullptr, 1, true);
    if (!ca) return Result<TestCertificates>::fail("cannot make the CA certificate");
    Cert server = make_cert(server_key.get(), "localhost", ca.get(), ca_key.get(), 2, false);
    if (!server) return Result<TestCertificates>::fail("cannot make the server certificate");
    TestCertificates out{folder + "/ca.pem", folder + "/server.pem", folder + "/server.key"};
    if (!write_pem(out.ca_file, ca.get(), nullptr) || !write_pem(out.cert_file, server.get(), nullptr) ||
        !write_pem(out.key_file, nullptr, server_key.get()))
        return Result<TestCertificates>::fail("cannot write the certificates into " + folder);
    return Result<TestCertificates>::ok(out);
}

}  // namespace local_service
