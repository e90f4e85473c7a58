// PBKDF2 hashing and random tokens over OpenSSL.
#include "crypto.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <vector>

namespace local_service {
namespace {

constexpr int salt_bytes = 16;
constexpr int hash_bytes = 32;

// Writes two digits for each byte, high half first: 0xa3 gives 10 and 3, so "a3".
std::string to_hex(const unsigned char* data, size_t n) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        out.push_back(digits[data[i] >> 4]);
        out.push_back(digits[data[i] & 0x0f]);
    }
    return out;
}

// Reads back what to_hex writes, lower-case digits only. Any other character among the pairs gives
// an empty result, and a last digit without a partner is left out.
std::vector<unsigned char> from_hex(const std::string& hex) {
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::vector<unsigned char> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0) return {};
        out.push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    return out;
}

// Returns 64 hex digits, or an empty string when OpenSSL reports failure.
std::string derive(const std::string& password, const std::vector<unsigned char>& salt, int iterations) {
    unsigned char out[hash_bytes];
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), hash_bytes, out) != 1)
        return {};
    return to_hex(out, hash_bytes);
}

}  // namespace

PasswordHash hash_password(const std::string& password, int iterations) {
    std::vector<unsigned char> salt(salt_bytes);
    // Without a random salt no hash is made. The default PasswordHash has an empty hash and zero
    // iterations, which verify_password refuses.
    if (RAND_bytes(salt.data(), salt_bytes) != 1) return {};
    // Raised before use, so the count that is stored is the one derive ran with.
    if (iterations < 1) iterations = 1;
    return PasswordHash{to_hex(salt.data(), salt.size()), derive(password, salt, iterations), iterations};
}

bool verify_password(const PasswordHash& stored, const std::string& password) {
    // An empty stored hash must fail here, or it would equal the empty result of a failed derive.
    if (stored.hash.empty() || stored.iterations < 1) return false;
    // The count comes from the record, so hashes made with different counts can be kept side by
    // side.
    std::string computed = derive(password, from_hex(stored.salt), stored.iterations);
    // The sizes are compared first because CRYPTO_memcmp reads computed.size() bytes from both
    // buffers.
    return computed.size() == stored.hash.size() &&
           CRYPTO_memcmp(computed.data(), stored.hash.data(), computed.size()) == 0;
}

std::string random_token() {
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
    return to_hex(bytes, sizeof bytes);
}

}  // namespace local_service
