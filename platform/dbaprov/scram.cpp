/*
 * Turns a clear password into the text a server needs to check SCRAM logins. The one-argument form
 * draws a random salt and passes it to the other, which stretches the password with PBKDF2,
 * derives a client and a server key by HMAC, and joins the parts in base64. A failing derivation
 * or random draw gives an empty string, which callers must test for.
 */
#include "scram.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <array>

namespace dbaprov {
namespace {

using Digest = std::array<unsigned char, SHA256_DIGEST_LENGTH>;

std::string Base64(const unsigned char* data, size_t size) {
    // EVP_EncodeBlock also writes a closing zero byte, hence the + 1: 16 bytes need 4 * 6 + 1 =
    // 25, then shrink to 24.
    std::string out(4 * ((size + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size));
    out.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return out;
}

bool Hmac(const Digest& key, std::string_view text, Digest& out) {
    unsigned int len = 0;
    return HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
                reinterpret_cast<const unsigned char*>(text.data()), text.size(), out.data(), &len) != nullptr;
}

}  // namespace

std::string ScramVerifier(std::string_view password, std::string_view salt, int iterations) {
    Digest salted{}, clientKey{}, storedKey{}, serverKey{};
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), static_cast<int>(salted.size()), salted.data()) != 1)
        return {};
    if (!Hmac(salted, "Client Key", clientKey) || !Hmac(salted, "Server Key", serverKey)) return {};
    SHA256(clientKey.data(), clientKey.size(), storedKey.data());
    // Either value would be enough to log in, so both are wiped, but only after storedKey is made.
    OPENSSL_cleanse(salted.data(), salted.size());
    OPENSSL_cleanse(clientKey.data(), clientKey.size());
    return "SCRAM-SHA-256$" + std::to_string(iterations) + ":" +
           Base64(reinterpret_cast<const unsigned char*>(salt.data()), salt.size()) + "$" +
           Base64(storedKey.data(), storedKey.size()) + ":" + Base64(serverKey.data(), serverKey.size());
}

std::string ScramVerifier(std::string_view password) {
    std::array<unsigned char, kScramSaltSize> salt{};
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) return {};
    return ScramVerifier(password, std::string_view(reinterpret_cast<const char*>(salt.data()), salt.size()));
}

}  // namespace dbaprov
