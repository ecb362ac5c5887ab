// SCRAM-SHA-256 password verifiers made on the client (RFC 5802, RFC 7677),
// in the form PostgreSQL stores them, so that a clear password never reaches
// the server, its log or its statistics.
#pragma once

#include <string>
#include <string_view>

namespace dbaprov {

inline constexpr int kScramIterations = 4096;
inline constexpr int kScramSaltSize = 16;

// "SCRAM-SHA-256$<iterations>:<salt>$<StoredKey>:<ServerKey>" (base64) for
// `password` with `salt`; empty when the hash fails.
std::string ScramVerifier(std::string_view password, std::string_view salt, int iterations = kScramIterations);
// The same with a fresh random salt; empty when no random bytes are to be had.
std::string ScramVerifier(std::string_view password);

}  // namespace dbaprov
