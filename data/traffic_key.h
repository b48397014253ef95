#pragma once
// The cipher of the enciphered server ports (7771..7779), keyed from the
// named parameter "QV3EP_ASTA_CipherKey", which keeps the key text scrambled.

#include <memory>

namespace velmora {

namespace wire {
class TrafficCipher;
}

// Null when the parameter is missing or empty: traffic on the enciphered
// ports then cannot be set up. Throws wire::CipherError for a key text the
// cipher refuses. Read the named parameters first.
std::unique_ptr<wire::TrafficCipher> TrafficCipherFromParams();

}  // namespace velmora
