/* libvesk as a host program sees it: loaded with dlopen, driven through its four C functions,
 * observed through its return values, the lines it writes to the host's standard streams and
 * the host's own threads and descriptors. A test node and an echo server run on loopback.
 *
 * Exit status 0 when every check held; each failed check prints one "FAIL" line. */
#include <arpa/inet.h>
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

/* Sends the process's own standard output and error into a pipe, which a reader thread appends to
   one growing buffer, so that a check can judge a library call by its return code and by the lines
   it logged. The usual pattern is to take a mark in that buffer, make the call, then search the
   text behind the mark. main starts the node and the echo server once and then runs the checks in
   a fixed order, since later ones build on a library that earlier ones have started, loaded with
   archives and stopped. A failed check only raises a counter, and that counter decides the exit
   status at the end. */
#define SID "1234abcd"
#define KEY "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"
/* Upper limit for a single wait. The log and counter waits return as soon as their condition
   holds, so the full time is spent only when something is missing. */
#define WAIT_MS 5000

typedef int (*StartFn)(const char*, const char*, const char*, const char*, int);
typedef void (*StopFn)(void);
typedef int (*SetRulesFn)(const void*, int);
typedef void (*FreeFn)(void*);

/* Filled once by main from the dlopen handle before any check runs. The library is opened with
   RTLD_LOCAL, so its functions are reached through these pointers and not by name. */
static struct {
  StartFn start;
  StopFn stop;
  SetRulesFn setRules;
  FreeFn free;
} vesk;

static FILE* report; /* the harness's own output: the real stderr, not the captured one */
static int failures;

/* A macro so that __LINE__ is the line of the failing check. The message arguments are evaluated
   even when the check holds, which is why callers write `why ? why : ""` for a reason that may be
   NULL. */
#define CHECK(cond, ...) check((cond) != 0, __LINE__, __VA_ARGS__)

/* Records a failure and returns; it does not end the run. A caller that cannot go on after a
   failure has to return or skip by itself. The counter has no lock because the checks all run on
   the main thread. */
static void check(int ok, int line, const char* fmt, ...) {
  if (ok) return;
  ++failures;
  va_list ap;
  va_start(ap, fmt);
  fprintf(report, "FAIL line %d: ", line);
  vfprintf(report, fmt, ap);
  fputc('\n', report);
  va_end(ap);
}

/* Monotonic time, so a change of the system clock neither stretches nor cuts a deadline. */
static long long nowMs(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

/* ---- captured standard output and error of this process ---- */

static struct {
  /* Guards text, len and cap, which the reader thread changes while the main thread searches them. */
  pthread_mutex_t mu;
  pthread_cond_t grew;
  /* NULL until the first output arrives, NUL-terminated after that. Text is only ever appended, so
     a mark is kept as an offset: it stays valid when realloc moves the buffer, where a pointer
     would not. */
  char* text;
  size_t len, cap;
  int echo; /* copy to the report stream as well (VESK_HARNESS_VERBOSE) */
} logbuf = {PTHREAD_MUTEX_INITIALIZER, PTHREAD_COND_INITIALIZER, NULL, 0, 0, 0};

static void* drainLog(void* arg) {
  int fd = *(int*)arg;
  char chunk[4096];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) return NULL;
    pthread_mutex_lock(&logbuf.mu);
    /* The extra byte is for the terminator. With 65000 bytes held and 4096 read, 69097 are needed,
       so a capacity of 65536 doubles to 131072. */
    if (logbuf.len + (size_t)n + 1 > logbuf.cap) {
      size_t cap = logbuf.cap ? logbuf.cap : 65536;
      while (cap < logbuf.len + (size_t)n + 1) cap *= 2;
      logbuf.text = realloc(logbuf.text, cap);
      logbuf.cap = cap;
    }
    memcpy(logbuf.text + logbuf.len, chunk, (size_t)n);
    logbuf.len += (size_t)n;
    /* len does not count the terminator, so the next chunk overwrites it and strstr sees one
       continuous string. */
    logbuf.text[logbuf.len] = '\0';
    /* Goes to the saved stream; writing to stderr here would feed the text back into the pipe this
       thread is reading. */
    if (logbuf.echo) fwrite(chunk, 1, (size_t)n, report);
    pthread_cond_broadcast(&logbuf.grew);
    pthread_mutex_unlock(&logbuf.mu);
  }
}

static void captureStdStreams(void) {
  /* Static because the reader thread gets its address and may read it after this function has
     returned. */
  static int readEnd;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) abort();
  /* Must come before descriptor 2 is replaced below, or the harness's own messages would land in
     the captured text. */
  report = fdopen(dup(2), "w");
  setvbuf(report, NULL, _IONBF, 0);
  logbuf.echo = getenv("VESK_HARNESS_VERBOSE") != NULL;
  /* Pushes out what stdio still holds while descriptor 1 is the original output; later it would be
     captured. */
  fflush(stdout);
  dup2(fds[1], 1);
  dup2(fds[1], 2);
  /* Descriptors 1 and 2 now hold the write end. Unlike the pair from pipe2, these copies survive
     an exec, so the node's standard error is captured too. */
  close(fds[1]);
  readEnd = fds[0];
  pthread_t t;
  pthread_create(&t, NULL, drainLog, &readEnd);
  pthread_detach(t);
}

/* Take the mark before the call under test: the same line logged by an earlier check then lies in
   front of it and cannot satisfy the search. */
static size_t logMark(void) {
  pthread_mutex_lock(&logbuf.mu);
  size_t at = logbuf.len;
  pthread_mutex_unlock(&logbuf.mu);
  return at;
}

/* Waits until `needle` appears in the output written after `mark`. */
static int logHas(size_t mark, const char* needle, int timeoutMs) {
  long long deadline = nowMs() + timeoutMs;
  int found = 0;
  pthread_mutex_lock(&logbuf.mu);
  for (;;) {
    /* The length test comes first, which also keeps strstr away from text while it is still NULL. */
    found = logbuf.len > mark && strstr(logbuf.text + mark, needle) != NULL;
    /* The deadline is tested after a search, so a time-out of 0 still searches once. */
    if (found || nowMs() >= deadline) break;
    struct timespec until;
    /* A condition variable with default attributes measures its time-out on the realtime clock,
       unlike the deadline above. Waiting in slices of 50 ms brings the loop back to the monotonic
       deadline regularly. */
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_nsec += 50 * 1000000L;
    /* pthread_cond_timedwait rejects a nanosecond field of a full second or more. 970000000 plus
       50000000 gives 1020000000, which becomes one second more and 20000000. */
    if (until.tv_nsec >= 1000000000L) {
      until.tv_sec += 1;
      until.tv_nsec -= 1000000000L;
    }
    pthread_cond_timedwait(&logbuf.grew, &logbuf.mu, &until);
  }
  pthread_mutex_unlock(&logbuf.mu);
  return found;
}

/* For lines that must not appear: anything the call would log is written before it returns. */
static int logHasNow(size_t mark, const char* needle) { return logHas(mark, needle, 0); }

/* ---- loopback helpers ---- */

static int listenLoopback(unsigned short port, unsigned short* bound) {
  /* Port 0 lets the kernel choose, and getsockname then reads the choice back into `bound`, which
     may be NULL. Returns -1 when the port cannot be bound, for example because it is taken. */
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  struct sockaddr_in a = {0};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  if (bind(fd, (struct sockaddr*)&a, sizeof a) != 0 || listen(fd, 64) != 0) {
    close(fd);
    return -1;
  }
  socklen_t len = sizeof a;
  getsockname(fd, (struct sockaddr*)&a, &len);
  if (bound) *bound = ntohs(a.sin_port);
  return fd;
}

/* Binds an ephemeral port only to learn its number. The listener never had a connection, so
   closing it leaves nothing in TIME_WAIT that would block a later bind. */
static unsigned short freePort(void) {
  unsigned short port = 0;
  int fd = listenLoopback(0, &port);
  close(fd);
  return port;
}

static int connectLoopback(unsigned short port, int timeoutMs) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  /* Splits milliseconds into seconds and microseconds: 1500 becomes 1 and 500000. The limits are
     set before connect because on Linux the send time-out bounds connect as well. */
  struct timeval tv = {timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  struct sockaddr_in a = {0};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  if (connect(fd, (struct sockaddr*)&a, sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

/* send may take only part of the data, so the loop advances by what was accepted. MSG_NOSIGNAL
   turns a vanished peer into an error return. */
static int sendAll(int fd, const void* data, size_t n) {
  const char* p = data;
  while (n > 0) {
    ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
    if (w <= 0) return -1;
    p += w;
    n -= (size_t)w;
  }
  return 0;
}

/* Exactly n bytes, or -1 on time-out, error or early end. */
static int recvExact(int fd, void* out, size_t n) {
  char* p = out;
  while (n > 0) {
    ssize_t r = recv(fd, p, n, 0);
    if (r <= 0) return -1;
    p += r;
    n -= (size_t)r;
  }
  return 0;
}

/* Echoes each connection until its peer half-closes, one connection at a time. */
static void* echoServer(void* arg) {
  int listener = *(int*)arg;
  for (;;) {
    int c = accept4(listener, NULL, NULL, SOCK_CLOEXEC);
    if (c < 0) continue;
    char buf[4096];
    ssize_t n;
    /* recv returns 0 once the peer has half-closed. The close below then gives the peer its end of
       stream, which socksEcho waits for as its last step. */
    while ((n = recv(c, buf, sizeof buf, 0)) > 0) {
      if (sendAll(c, buf, (size_t)n) != 0) break;
    }
    close(c);
  }
  return NULL;
}

/* A CONNECT to 127.0.0.1:destPort through the SOCKS5 port; the payload must come back. */
static const char* socksEcho(unsigned short socksPort, unsigned short destPort) {
  static const char payload[] = "through libvesk and back";
  int fd = connectLoopback(socksPort, WAIT_MS);
  if (fd < 0) return "connect to the SOCKS5 port failed";
  /* Stays NULL on success; otherwise it points to a string literal naming the first step that
     failed, so the caller has nothing to free. */
  const char* why = NULL;
  unsigned char greet[3] = {5, 1, 0}, choice[2];
  /* A request for an IPv4 address, with the port in network byte order: 8080 is 0x1F90, so the
     last two bytes are 31 and 144. */
  unsigned char req[10] = {5, 1, 0, 1, 127, 0, 0, 1, (unsigned char)(destPort >> 8), (unsigned char)destPort};
  unsigned char reply[10];
  char back[sizeof payload];
  /* The helpers return nonzero on failure, so each condition reads as "this step went wrong", and
     a later step runs only when the earlier ones worked. The write side is shut down before the
     echo is read, so the half-close has to cross the proxy too; the final recv must then see the
     end of the stream and not further data. */
  if (sendAll(fd, greet, sizeof greet) || recvExact(fd, choice, 2) || choice[0] != 5 || choice[1] != 0) {
    why = "greeting not answered with no-auth";
  } else if (sendAll(fd, req, sizeof req) || recvExact(fd, reply, sizeof reply)) {
    why = "no reply to CONNECT";
  } else if (reply[0] != 5 || reply[1] != 0) {
    why = "CONNECT refused";
  } else if (sendAll(fd, payload, sizeof payload) || shutdown(fd, SHUT_WR) || recvExact(fd, back, sizeof back)) {
    why = "echo did not come back";
  } else if (memcmp(back, payload, sizeof payload) != 0) {
    why = "echo came back altered";
  } else if (recv(fd, back, 1, 0) != 0) {
    why = "no end of stream after the echo";
  }
  close(fd);
  return why;
}

/* ---- the test node as a child process ---- */

static pid_t nodePid = -1;

/* Keeps emptying the node's output after the port is known, so the node cannot block on a full
   pipe. The descriptor travels inside the pointer itself, so no variable has to outlive the
   caller. */
static void* drainFd(void* arg) {
  int fd = (int)(long)arg;
  char buf[4096];
  while (read(fd, buf, sizeof buf) > 0) {
  }
  close(fd);
  return NULL;
}

/* Starts the node on an ephemeral loopback port; returns that port, 0 on failure. */
static unsigned short startNode(void) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return 0;
  nodePid = fork();
  /* The process already has a reader thread, so between fork and exec the child makes only
     async-signal-safe calls, and it leaves with _exit so that no stdio buffer of the parent is
     flushed twice. */
  if (nodePid == 0) {
    dup2(fds[1], 1);
    execl(VESK_NODE_PATH, VESK_NODE_PATH, "--listen", "127.0.0.1:0", "--sid", SID, "--key", KEY, (char*)NULL);
    _exit(127);
  }
  /* With the parent's copy of the write end gone, read reports the end of the pipe if the child
     dies, and the loop does not have to sit out the deadline. */
  close(fds[1]);
  char line[512];
  size_t len = 0;
  long long deadline = nowMs() + WAIT_MS;
  unsigned short port = 0;
  while (port == 0 && len < sizeof line - 1) {
    /* poll gets only the time that is left, so a node that prints other lines slowly cannot extend
       the overall limit. */
    struct pollfd p = {fds[0], POLLIN, 0};
    int left = (int)(deadline - nowMs());
    if (left <= 0 || poll(&p, 1, left) <= 0) break;
    /* One byte at a time, so each line can be judged when its newline arrives. Other lines are
       dropped by resetting len; a line that fills the buffer ends the loop with port still 0. */
    ssize_t n = read(fds[0], line + len, 1);
    if (n <= 0) break;
    if (line[len] == '\n') {
      line[len] = '\0';
      const char* tcp = strstr(line, "vesk-test-node listening tcp=127.0.0.1:");
      /* atoi stops at the first character that is not a digit, so text after the port number does
         no harm. */
      if (tcp) port = (unsigned short)atoi(tcp + strlen("vesk-test-node listening tcp=127.0.0.1:"));
      len = 0;
    } else {
      ++len;
    }
  }
  pthread_t t;
  pthread_create(&t, NULL, drainFd, (void*)(long)fds[0]);
  pthread_detach(t);
  return port;
}

static void stopNode(void) {
  /* Without this guard, kill with the initial -1 would signal every process this user may signal. */
  if (nodePid <= 0) return;
  kill(nodePid, SIGTERM);
  waitpid(nodePid, NULL, 0);
}

/* ---- process counters ---- */

static int countEntries(const char* dir) {
  /* For /proc/self/fd the count includes the descriptor opendir itself holds. Baseline and later
     reading both carry it, so it cancels out in the comparison. Returns -1 when the directory
     cannot be opened. */
  DIR* d = opendir(dir);
  if (!d) return -1;
  int n = 0;
  struct dirent* e;
  while ((e = readdir(d)) != NULL) {
    if (e->d_name[0] != '.') ++n;
  }
  closedir(d);
  return n;
}

/* Polls until both counts are back at or below the baseline; returns 1 when they are. */
static int settlesTo(int threads, int fds, int timeoutMs, int* lastThreads, int* lastFds) {
  long long deadline = nowMs() + timeoutMs;
  for (;;) {
    *lastThreads = countEntries("/proc/self/task");
    *lastFds = countEntries("/proc/self/fd");
    /* Lower counts pass too: something from before the baseline may have ended since. The last
       counts go back to the caller for its failure message. */
    if (*lastThreads <= threads && *lastFds <= fds) return 1;
    if (nowMs() >= deadline) return 0;
    struct timespec pause = {0, 20 * 1000000L};
    nanosleep(&pause, NULL);
  }
}

/* Sessions of earlier checks close just after their client saw the end: waits until the counts
 * hold still for a few reads (or the time limit) before taking them as the baseline. */
static void stableCounts(int* threads, int* fds) {
  long long deadline = nowMs() + WAIT_MS;
  int same = 0;
  *threads = countEntries("/proc/self/task");
  *fds = countEntries("/proc/self/fd");
  /* Needs five readings in a row, 20 ms apart, that equal the one before. Any change resets the
     run to 0 and becomes the new value to compare with. */
  while (same < 5 && nowMs() < deadline) {
    struct timespec pause = {0, 20 * 1000000L};
    nanosleep(&pause, NULL);
    int t = countEntries("/proc/self/task"), f = countEntries("/proc/self/fd");
    same = (t == *threads && f == *fds) ? same + 1 : 0;
    *threads = t;
    *fds = f;
  }
}

/* The caller frees the result. NULL means the file could not be opened; a short read gives a
   buffer with length 0. */
static char* readFile(const char* path, int* len) {
  FILE* f = fopen(path, "rb");
  if (!f) return NULL;
  fseek(f, 0, SEEK_END);
  long n = ftell(f);
  fseek(f, 0, SEEK_SET);
  /* The spare byte keeps the request above zero, so an empty file still yields a real allocation
     and is not mistaken for an unreadable one. */
  char* data = malloc((size_t)n + 1);
  if (fread(data, 1, (size_t)n, f) != (size_t)n) n = 0;
  fclose(f);
  *len = (int)n;
  return data;
}

/* ---- the checks ---- */

static void checkBeforeStart(void) {
  /* The rows without usable data also expect -2: before a start the missing start is reported
     ahead of any complaint about the data. checkRunning passes empty data to a running library and
     expects -3. */
  static const char bytes[] = "PK";
  struct {
    const char* name;
    const void* data;
    int len;
  } rows[] = {
      {"no data", NULL, 0},
      {"negative length", bytes, -1},
      {"some bytes", bytes, (int)sizeof bytes},
  };
  for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
    size_t mark = logMark();
    int rc = vesk.setRules(rows[i].data, rows[i].len);
    CHECK(rc == -2, "VeskSetRules before start (%s): %d, want -2", rows[i].name, rc);
    CHECK(logHas(mark, "vesk-client: VeskSetRules: not started", WAIT_MS), "no 'not started' line (%s)", rows[i].name);
  }
  size_t mark = logMark();
  vesk.stop();
  CHECK(logHas(mark, "vesk-client: VeskStop: stopped", WAIT_MS), "VeskStop with nothing running logged no 'stopped'");
}

static void checkBadArguments(unsigned short nodePort) {
  /* Each row spoils one argument and leaves the rest valid, so the code returned can be tied to
     that argument. `KEY + 2` skips two digits, leaving 62 of 64. */
  char server[64], socks[64], badPort[64];
  snprintf(server, sizeof server, "127.0.0.1:%u", nodePort);
  snprintf(socks, sizeof socks, "127.0.0.1:%u", freePort());
  snprintf(badPort, sizeof badPort, "127.0.0.1:%ux", nodePort);
  struct {
    const char* name;
    const char *sid, *key, *server;
    int want;
  } rows[] = {
      {"sid of 7 hex", "1234abc", KEY, server, -1},
      {"sid of 10 hex", "1234abcd00", KEY, server, -1},
      {"sid not hex", "1234abcz", KEY, server, -1},
      {"sid missing", NULL, KEY, server, -1},
      {"key of 62 hex", SID, KEY + 2, server, -2},
      {"key not hex", SID, "zz0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", server, -2},
      {"server without port", SID, KEY, "127.0.0.1", -3},
      {"server port not decimal", SID, KEY, badPort, -3},
      {"server empty", SID, KEY, "", -3},
  };
  for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
    int rc = vesk.start(rows[i].sid, rows[i].key, socks, rows[i].server, 1);
    CHECK(rc == rows[i].want, "VeskStart %s: %d, want %d", rows[i].name, rc, rows[i].want);
    /* If a bad argument was accepted after all, the instance is stopped, or every later row would
       fail for being a second start. */
    if (rc == 0) vesk.stop();
  }

  unsigned short taken = 0;
  /* This listener stays open across the call, so the library's own bind to the port has to fail. */
  int holder = listenLoopback(0, &taken);
  char takenAddr[64];
  snprintf(takenAddr, sizeof takenAddr, "127.0.0.1:%u", taken);
  char want[128];
  /* Ends after the colon and space: the system's reason that follows is left open. */
  snprintf(want, sizeof want, "vesk-client: VeskStart: listen %s: ", takenAddr);
  size_t mark = logMark();
  int rc = vesk.start(SID, KEY, takenAddr, server, 1);
  CHECK(rc == -4, "VeskStart on a port in use: %d, want -4", rc);
  CHECK(logHas(mark, want, WAIT_MS), "no '%s' line", want);
  if (rc == 0) vesk.stop();
  close(holder);
}

static int setRulesFromFile(const char* name) {
  char path[512];
  snprintf(path, sizeof path, "%s/%s", VESK_RULES_DIR, name);
  int len = 0;
  char* data = readFile(path, &len);
  if (!data) {
    /* The failure is recorded here. The 1 returned next matches no code a caller expects, so the
       caller's own check fails as well and the cause is still named. */
    CHECK(0, "cannot read %s", path);
    return 1;
  }
  int rc = vesk.setRules(data, len);
  free(data);
  return rc;
}

/* All-tunnel: start, refuse a second start, relay, take archives. */
static void checkRunning(unsigned short nodePort, unsigned short echoPort, unsigned short socksPort) {
  char server[64], socks[64], line[256];
  snprintf(server, sizeof server, "127.0.0.1:%u", nodePort);
  snprintf(socks, sizeof socks, "127.0.0.1:%u", socksPort);

  size_t mark = logMark();
  int rc = vesk.start(SID, KEY, socks, server, 1);
  CHECK(rc == 0, "VeskStart: %d, want 0", rc);
  /* The bytes outside ASCII are written as escapes, so the comparison does not depend on how the
     compiler reads this source. */
  snprintf(line, sizeof line, "vesk-client: SOCKS5 %s \xE2\x86\x92 vesk %s", socks, server);
  CHECK(logHas(mark, line, WAIT_MS), "no serve line '%s'", line);

  mark = logMark();
  char other[64];
  snprintf(other, sizeof other, "127.0.0.1:%u", freePort());
  /* Another port and the other mode on purpose: the refusal must name the first port, and the
     CONNECT below must still work there and go through the tunnel, which shows that the running
     instance was left as it was. */
  rc = vesk.start(SID, KEY, other, server, 0);
  CHECK(rc == -10, "second VeskStart: %d, want -10", rc);
  snprintf(line, sizeof line, "vesk-client: VeskStart: already running on 127.0.0.1:%u", socksPort);
  CHECK(logHas(mark, line, WAIT_MS), "no '%s' line", line);

  mark = logMark();
  const char* why = socksEcho(socksPort, echoPort);
  CHECK(why == NULL, "CONNECT through the tunnel: %s", why ? why : "");
  snprintf(line, sizeof line, "127.0.0.1:%u [tunnel]", echoPort);
  CHECK(logHas(mark, line, WAIT_MS), "all-tunnel CONNECT not routed through the tunnel");

  static const char notZip[] = "this is not an archive";
  struct {
    const char* name;
    const void* data;
    int len;
    int want;
    const char* logLine;
  } rows[] = {
      {"null data", NULL, 5, -3, "vesk-client: VeskSetRules: empty zip data"},
      {"zero length", notZip, 0, -3, "vesk-client: VeskSetRules: empty zip data"},
      {"not a zip", notZip, (int)sizeof notZip, -4, "vesk-client: VeskSetRules: "},
  };
  for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
    mark = logMark();
    rc = vesk.setRules(rows[i].data, rows[i].len);
    CHECK(rc == rows[i].want, "VeskSetRules %s: %d, want %d", rows[i].name, rc, rows[i].want);
    CHECK(logHas(mark, rows[i].logLine, WAIT_MS), "VeskSetRules %s: no '%s' line", rows[i].name, rows[i].logLine);
    /* Runs after the expected line was found, so it searches output that already includes the
       call's answer and needs no wait. */
    CHECK(!logHasNow(mark, "vesk SetRoutingRulesZip"), "VeskSetRules %s replaced the lists", rows[i].name);
  }

  /* This archive comes first because the next one depends on it: no_cn_ip.zip has no ranges of its
     own, so the 2 CIDRs in its counts line must be the ones loaded here. */
  mark = logMark();
  rc = setRulesFromFile("only_cn_ip.zip");
  CHECK(rc == 0, "VeskSetRules only cn_ip.txt: %d, want 0", rc);
  CHECK(logHas(mark, "vesk SetRoutingRulesZip: 0 CN, 0 INT, 2 CIDRs", WAIT_MS), "only cn_ip.txt: wrong counts line");
  CHECK(!logHasNow(mark, "cn_ip \xE4\xB8\xBA\xE7\xA9\xBA"), "only cn_ip.txt: claimed an empty cn_ip");

  mark = logMark();
  rc = setRulesFromFile("no_cn_ip.zip");
  CHECK(rc == 0, "VeskSetRules without cn_ip.txt: %d, want 0", rc);
  CHECK(logHas(mark,
               "vesk SetRoutingRulesZip: cn_ip \xE4\xB8\xBA\xE7\xA9\xBA\xEF\xBC\x8C\xE4\xBF\x9D\xE7\x95\x99"
               "\xE5\x86\x85\xE7\xBD\xAE IP \xE6\xAE\xB5",
               WAIT_MS),
        "without cn_ip.txt: no 'keeps the ranges' line");
  CHECK(logHas(mark, "vesk SetRoutingRulesZip: 2 CN, 1 INT, 2 CIDRs", WAIT_MS),
        "without cn_ip.txt: the earlier archive's 2 ranges were not kept");

  mark = logMark();
  vesk.stop();
  CHECK(logHas(mark, "vesk-client: VeskStop: stopped", WAIT_MS), "VeskStop logged no 'stopped'");
  /* A refused connection is the expected result, so success here means that the listener outlived
     the stop. */
  int fd = connectLoopback(socksPort, 1000);
  CHECK(fd < 0, "the listener still accepts after VeskStop");
  if (fd >= 0) close(fd);
}

/* Split mode after a restart on the same port: the archives change where a loopback
 * destination goes, and a failed archive changes nothing. */
static void checkRoutingAfterRestart(unsigned short nodePort, unsigned short echoPort, unsigned short socksPort) {
  char server[64], socks[64], tunnel[64], direct[64];
  snprintf(server, sizeof server, "127.0.0.1:%u", nodePort);
  snprintf(socks, sizeof socks, "127.0.0.1:%u", socksPort);
  snprintf(tunnel, sizeof tunnel, "127.0.0.1:%u [tunnel]", echoPort);
  snprintf(direct, sizeof direct, "127.0.0.1:%u [direct]", echoPort);

  int rc = vesk.start(SID, KEY, socks, server, 0);
  CHECK(rc == 0, "VeskStart again on the same port right after VeskStop: %d, want 0", rc);
  /* Without a running instance every row below would fail for the same reason. */
  if (rc != 0) return;

  static const char notZip[] = "PK\x03\x04 but nothing after";
  /* The order of the rows matters, as each works on the lists the row before left. An empty file
     name loads nothing, so the first row shows that the restart dropped the ranges loaded in
     checkRunning: loopback goes direct again. The second row's archive moves it to the tunnel, and
     the last two must leave it there, once after a refused archive and once after one without
     ranges. */
  struct {
    const char* name;
    const char* zipFile; /* NULL: send notZip */
    int want;
    const char* route;
  } rows[] = {
      {"built-in ranges", "", 0, direct},
      {"archive with 127.0.0.0/8", "only_cn_ip.zip", 0, tunnel},
      {"broken archive keeps the lists", NULL, -4, tunnel},
      {"archive without cn_ip.txt keeps the ranges", "no_cn_ip.zip", 0, tunnel},
  };
  for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
    if (rows[i].zipFile == NULL) {
      rc = vesk.setRules(notZip, (int)sizeof notZip);
    } else if (rows[i].zipFile[0] != '\0') {
      rc = setRulesFromFile(rows[i].zipFile);
    } else {
      rc = 0;
    }
    CHECK(rc == rows[i].want, "%s: VeskSetRules %d, want %d", rows[i].name, rc, rows[i].want);
    /* Taken after the lists were changed, so the route found below belongs to this row's
       connection. */
    size_t mark = logMark();
    const char* why = socksEcho(socksPort, echoPort);
    CHECK(why == NULL, "%s: CONNECT: %s", rows[i].name, why ? why : "");
    CHECK(logHas(mark, rows[i].route, WAIT_MS), "%s: not routed '%s'", rows[i].name, rows[i].route);
  }
  vesk.stop();
}

static void checkCycles(unsigned short nodePort, unsigned short echoPort, unsigned short socksPort) {
  char server[64], socks[64];
  snprintf(server, sizeof server, "127.0.0.1:%u", nodePort);
  snprintf(socks, sizeof socks, "127.0.0.1:%u", socksPort);
  int baseThreads = 0, baseFds = 0;
  /* Taken after the earlier checks, so threads and descriptors that the library keeps from its
     first use are already in the baseline. */
  stableCounts(&baseThreads, &baseFds);

  for (int i = 0; i < 20; ++i) {
    int rc = vesk.start(SID, KEY, socks, server, 1);
    CHECK(rc == 0, "cycle %d: VeskStart %d, want 0", i, rc);
    /* There is nothing to stop or to connect to in this cycle, and the failure has been counted. */
    if (rc != 0) continue;
    const char* why = socksEcho(socksPort, echoPort);
    CHECK(why == NULL, "cycle %d: CONNECT: %s", i, why ? why : "");
    vesk.stop();
  }
  int lastThreads = 0, lastFds = 0;
  /* Twenty cycles make a small leak plain: one descriptor left behind per cycle would end 20 above
     the baseline. */
  int settled = settlesTo(baseThreads, baseFds, WAIT_MS, &lastThreads, &lastFds);
  CHECK(settled, "after 20 start/stop cycles: %d threads (was %d), %d descriptors (was %d)", lastThreads,
        baseThreads, lastFds, baseFds);
}

int main(void) {
  /* A write to a closed socket or pipe then returns an error, and the harness lives on to report
     it. */
  signal(SIGPIPE, SIG_IGN);
  /* Before dlopen, so that anything the library prints while it loads is captured as well. */
  captureStdStreams();

  /* RTLD_NOW resolves the library's undefined functions here, so a missing one shows up as a load
     error and not in the middle of a check. */
  void* lib = dlopen(VESK_LIB_PATH, RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    fprintf(report, "FAIL: dlopen %s: %s\n", VESK_LIB_PATH, dlerror());
    return 1;
  }
  *(void**)&vesk.start = dlsym(lib, "VeskStart");
  *(void**)&vesk.stop = dlsym(lib, "VeskStop");
  *(void**)&vesk.setRules = dlsym(lib, "VeskSetRules");
  *(void**)&vesk.free = dlsym(lib, "VeskFree");
  if (!vesk.start || !vesk.stop || !vesk.setRules || !vesk.free) {
    fprintf(report, "FAIL: libvesk lacks one of VeskStart, VeskStop, VeskSetRules, VeskFree\n");
    return 1;
  }
  vesk.free(malloc(16)); /* releases with the C allocator: a mismatch would abort here */
  vesk.free(NULL);

  unsigned short nodePort = startNode();
  if (nodePort == 0) {
    fprintf(report, "FAIL: the test node did not start (%s)\n", VESK_NODE_PATH);
    stopNode();
    return 1;
  }
  unsigned short echoPort = 0;
  /* Static for the detached echo thread, which gets its address. */
  static int echoFd;
  echoFd = listenLoopback(0, &echoPort);
  pthread_t echo;
  pthread_create(&echo, NULL, echoServer, &echoFd);
  pthread_detach(echo);
  /* Chosen once and shared by the last three checks, so that each of their starts has to bind a
     port that was in use shortly before. */
  unsigned short socksPort = freePort();

  checkBeforeStart();
  checkBadArguments(nodePort);
  checkRunning(nodePort, echoPort, socksPort);
  checkRoutingAfterRestart(nodePort, echoPort, socksPort);
  checkCycles(nodePort, echoPort, socksPort);

  stopNode();
  /* The success text has no conversion for the count; C evaluates and ignores surplus arguments. */
  fprintf(report, failures ? "control harness: %d checks failed\n" : "control harness: all checks passed\n", failures);
  return failures ? 1 : 0;
}
