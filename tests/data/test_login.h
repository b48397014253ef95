#pragma once
// Logging a client socket in to a test's in-process records server, the way
// the shell's custom-connect handler fills in the socket.

#include "data/client_socket.h"
#include "data/session.h"
#include "server_fixture.h"

namespace velmora::test {

// Points the socket at 127.0.0.1:port with who's login, application
// "QV3STUD" and its version parameter; the caller activates it.
void AimAtTestServer(ClientSocket& socket, int port, const server::test::DemoLogin& who);

// Activates the socket and waits up to 10 s for the login answer. Once an
// answer came the socket is the session's, with its stamped texts set.
// True when the login was accepted.
bool ActivateAndWaitForLogin(ClientSocket& socket, Session& session);

}  // namespace velmora::test
