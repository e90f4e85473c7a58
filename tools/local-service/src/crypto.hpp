// Password hashes and session tokens. Passwords are kept only as salted
// PBKDF2-SHA256 hashes; tokens come from OpenSSL's random source.
#pragma once

#include <string>

namespace local_service {

struct PasswordHash {
    std::string salt;  // hex
    std::string hash;  // hex
    int iterations = 0;
};

PasswordHash hash_password(const std::string& password, int iterations);
// Compares in constant time so that a wrong guess takes as long as a near one.
bool verify_password(const PasswordHash& stored, const std::string& password);
// 32 random bytes as 64 hex digits; empty only when the random source fails.
std::string random_token();

}  // namespace local_service
