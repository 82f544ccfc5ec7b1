/* A session manager of the end-to-end tests' own, on libSM: it listens on a
 * local socket only, prints the value for SESSION_MANAGER on its first line,
 * and then acts on the lines it reads:
 *   save   asks every client to save itself (a local save, no shutdown)
 *   die    tells every client to die
 *   stall  sends every client half a message header and nothing more, as
 *          a manager that hangs in the middle of a message
 * and reports on standard output, one line each: "registered", "properties N"
 * (how many were set), "save-done SUCCESS", "closed".  It ends at the end of
 * its input.  Any client is let in: the socket is the test's alone. */
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define MAX_CLIENTS 8

/* The ICE connections accepted, and the clients on them once they have set
 * up the session protocol (NULL before). */
static IceConn ices[MAX_CLIENTS];
static SmsConn clients[MAX_CLIENTS];
static int iceCount;

static void say(const char* line) {
  printf("%s\n", line);
  fflush(stdout);
}

static Bool anyHost(char* hostName) {
  (void)hostName;
  return True;
}

static Status registerClient(SmsConn conn, SmPointer data, char* previousId) {
  (void)data;
  (void)previousId;
  char* id = SmsGenerateClientID(conn);
  Status ok = SmsRegisterClientReply(conn, id);
  free(id);
  say("registered");
  return ok;
}

static void saveDone(SmsConn conn, SmPointer data, Bool success) {
  (void)conn;
  (void)data;
  say(success ? "save-done 1" : "save-done 0");
}

static void forgetIce(int i) {
  IceConn ice = ices[i];
  SmsConn conn = clients[i];
  ices[i] = ices[iceCount - 1];
  clients[i] = clients[iceCount - 1];
  --iceCount;
  if (conn != NULL) SmsCleanUp(conn);
  IceSetShutdownNegotiation(ice, False);
  (void)IceCloseConnection(ice);
  say("closed");
}

static void forget(SmsConn conn) {
  for (int i = 0; i < iceCount; ++i)
    if (clients[i] == conn) {
      forgetIce(i);
      return;
    }
}

static void closeConnection(SmsConn conn, SmPointer data, int count, char** reasons) {
  (void)data;
  SmFreeReasons(count, reasons);
  forget(conn);
}

static void setProperties(SmsConn conn, SmPointer data, int count, SmProp** props) {
  (void)conn;
  (void)data;
  char line[32];
  snprintf(line, sizeof line, "properties %d", count);
  for (int i = 0; i < count; ++i) SmFreeProperty(props[i]);
  free(props);
  say(line);
}

static void deleteProperties(SmsConn conn, SmPointer data, int count, char** names) {
  (void)conn;
  (void)data;
  for (int i = 0; i < count; ++i) free(names[i]);
  free(names);
}

static void getProperties(SmsConn conn, SmPointer data) {
  (void)data;
  SmsReturnProperties(conn, 0, NULL);
}

static Status newClient(SmsConn conn, SmPointer data, unsigned long* mask, SmsCallbacks* callbacks,
                        char** failure) {
  (void)data;
  (void)failure;
  IceConn ice = SmsGetIceConnection(conn);
  int i = 0;
  while (i < iceCount && ices[i] != ice) ++i;
  if (i == iceCount) return 0;
  clients[i] = conn;
  memset(callbacks, 0, sizeof *callbacks);
  callbacks->register_client.callback = registerClient;
  callbacks->save_yourself_done.callback = saveDone;
  callbacks->close_connection.callback = closeConnection;
  callbacks->set_properties.callback = setProperties;
  callbacks->delete_properties.callback = deleteProperties;
  callbacks->get_properties.callback = getProperties;
  *mask = SmsRegisterClientProcMask | SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask |
          SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
  return 1;
}

static void ignoreIceIoError(IceConn ice) {
  (void)ice;
}

int main(void) {
  char error[256] = "";
  IceSetIOErrorHandler(ignoreIceIoError);
  if (!SmsInitialize("tarvo-tests", "1", newClient, NULL, anyHost, sizeof error, error)) {
    fprintf(stderr, "test_session_manager: %s\n", error);
    return 1;
  }
  int count = 0;
  IceListenObj* listeners = NULL;
  if (!IceListenForConnections(&count, &listeners, sizeof error, error)) {
    fprintf(stderr, "test_session_manager: %s\n", error);
    return 1;
  }
  /* Only the local socket is offered and watched; any network listener
   * libICE made is closed at once. */
  IceListenObj local[16];
  int localCount = 0;
  for (int i = 0; i < count; ++i) {
    char* id = IceGetListenConnectionString(listeners[i]);
    if (strncmp(id, "local/", 6) == 0 && localCount < 16) {
      IceSetHostBasedAuthProc(listeners[i], anyHost);
      local[localCount++] = listeners[i];
    } else {
      close(IceGetListenConnectionNumber(listeners[i]));
    }
    free(id);
  }
  if (localCount == 0) {
    fprintf(stderr, "test_session_manager: no local socket\n");
    return 1;
  }
  char* ids = IceComposeNetworkIdList(localCount, local);
  say(ids);
  free(ids);

  char line[64];
  size_t used = 0;
  for (;;) {
    struct pollfd fds[1 + 16 + MAX_CLIENTS];
    int n = 0;
    fds[n++] = (struct pollfd){0, POLLIN, 0};
    for (int i = 0; i < localCount; ++i)
      fds[n++] = (struct pollfd){IceGetListenConnectionNumber(local[i]), POLLIN, 0};
    for (int i = 0; i < iceCount; ++i) fds[n++] = (struct pollfd){IceConnectionNumber(ices[i]), POLLIN, 0};
    if (poll(fds, (nfds_t)n, -1) < 0) continue;
    if (fds[0].revents) {
      ssize_t got = read(0, line + used, sizeof line - 1 - used);
      if (got <= 0) return 0;
      used += (size_t)got;
      line[used] = '\0';
      char* end;
      while ((end = strchr(line, '\n')) != NULL) {
        *end = '\0';
        for (int i = 0; i < iceCount; ++i) {
          if (clients[i] == NULL) continue;
          if (strcmp(line, "save") == 0)
            SmsSaveYourself(clients[i], SmSaveLocal, False, SmInteractStyleNone, False);
          if (strcmp(line, "die") == 0) SmsDie(clients[i]);
          if (strcmp(line, "stall") == 0) {
            IceFlush(ices[i]);
            if (write(IceConnectionNumber(ices[i]), "\1\1\0\0", 4) != 4) say("stall failed");
          }
        }
        used -= (size_t)(end + 1 - line);
        memmove(line, end + 1, used + 1);
      }
      if (used == sizeof line - 1) used = 0;
    }
    /* The clients' messages first: a connection accepted below changes the
     * list the descriptors were taken from. */
    IceConn ready[MAX_CLIENTS];
    int readyCount = 0;
    for (int k = 1 + localCount; k < n; ++k)
      if (fds[k].revents) ready[readyCount++] = ices[k - 1 - localCount];
    for (int r = 0; r < readyCount; ++r) {
      int i = 0;
      while (i < iceCount && ices[i] != ready[r]) ++i;
      if (i == iceCount) continue; /* closed meanwhile */
      if (IceProcessMessages(ices[i], NULL, NULL) == IceProcessMessagesIOError) forgetIce(i);
    }
    for (int i = 0; i < localCount; ++i) {
      if (!fds[1 + i].revents) continue;
      IceAcceptStatus status;
      IceConn ice = IceAcceptConnection(local[i], &status);
      if (ice == NULL) continue;
      if (iceCount == MAX_CLIENTS) {
        IceSetShutdownNegotiation(ice, False);
        (void)IceCloseConnection(ice);
        continue;
      }
      ices[iceCount] = ice;
      clients[iceCount] = NULL;
      ++iceCount;
    }
  }
}
