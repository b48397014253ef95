#pragma once
// The states of a session as enums: the user category, the traffic mode and
// the login answer. The numbers are those the server and the old program use.

namespace velmora {

// The user category as the server sends it, and the client's own markers.
// A number the server sends outside this list is kept as it is.
enum class Category : int {
    Staff = 0,
    Student = 1,
    Other = 8,
    Lost = -1,           // after a disconnect or an empty user-information answer
    NoUser = -1234,      // main window shown, logged out, or no user information yet
    Unreadable = -3299,  // NoInt: the answer's category was not a number
};
// True for a category the server gave (not a marker).
inline bool IsUserCategory(Category category) { return static_cast<int>(category) >= 0; }

// The traffic of the connection: enciphered on the ports 7771..7779.
enum class TrafficMode : int { Plain = 0, Enciphered = 2 };

// The login exchange: waiting for the server's answer, refused, accepted.
enum class LoginAnswer : int { Awaited = -1, Refused = 0, Accepted = 1 };

}  // namespace velmora
