// Helper programs (ffmpeg, ffprobe) run from an argument vector, never through a shell: file
// names are outside input. The child's standard input can be written and its standard output
// read through pipes; its standard error is kept in an unnamed file, read back when it fails.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace host {

// `name` (e.g. "ffprobe") in a folder of PATH, or "" when there is none.
std::string FindProgram(const std::string& name);

struct ChildOptions {
  int stdin_fd = -1;             // the child's standard input; /dev/null when -1
  bool write_stdin = false;      // instead, a pipe to write the child's standard input to
  bool read_stdout = false;      // a pipe to read the child's standard output from
  std::vector<int> extra_fds;    // dup'ed to the child's fds 3, 4, ...
  std::vector<std::string> env;  // added to (or replacing) the child's environment, "NAME=value"
};

class ChildProcess {
 public:
  // Starts `program` with `args` (args[0] being the name it is given); raises HostError when it
  // cannot start.
  ChildProcess(const std::string& program, std::vector<std::string> args,
               const ChildOptions& options);
  ~ChildProcess();  // closes the pipe, stops a child still running and waits for it
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Writes all `size` bytes to standard input; false when the child no longer reads it.
  bool Write(const void* data, size_t size);
  // Reads up to `size` bytes of standard output, fewer only at its end; answers the count.
  size_t Read(void* data, size_t size);
  // Reads the whole of standard output.
  std::string ReadAll();
  // Closes standard input: the child sees its end.
  void CloseInput();
  // Asks a child still running to stop (SIGTERM) without waiting for it: a write to its
  // standard input blocked on another thread then fails once the child has gone.
  void Stop();
  // Closes standard input (the child sees its end) and standard output (a child still writing
  // gets EPIPE) and waits: the exit status.
  int Wait();
  // The last line the child wrote on standard error.
  std::string LastErrorLine() const;

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  int errors_ = -1;
  int status_ = 0;
};

// ffmpeg's filter that converts pixel formats, on several threads: left to itself, ffmpeg
// converts a frame on one thread between decoding and encoding, and that dominates the run.
std::string ThreadedScaleFilter();

// True when a status from Wait says the program exited with 0.
bool ExitedCleanly(int status);

}  // namespace host
