/*
 * Starts a helper program with its standard streams joined to pipes, a file or /dev/null,
 * exchanges bytes with it and collects its exit status. The constructor does the whole start:
 * argument and environment arrays, pipes, error file, the list of descriptor changes for the
 * child, then the spawn. Afterwards the descriptors and the process id are the state the methods
 * share, with -1 meaning closed or already waited for, so closing or waiting twice does no harm.
 * The error file stays open after Wait, so the reason for a failure can be read once the child is
 * gone.
 */
#include "host/lib/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

#include "host/lib/host_error.h"

extern char** environ;

namespace host {
namespace {

// 1,048,576 bytes. A refusal by the kernel is ignored: the pipe then works at its old size.
constexpr int kPipeBytes = 1 << 20;

// Ours, with `extra` ("NAME=value") added, each replacing a variable of the same name.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    // The '=' stays in the name, so "PATH=" in `extra` replaces PATH but leaves PATHS alone.
    const std::string name = entry.substr(0, entry.find('=') + 1);
    const bool replaced = std::any_of(extra.begin(), extra.end(), [&](const std::string& x) {
      return x.compare(0, name.size(), name) == 0;
    });
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// The pointers lead into the strings themselves, so `texts` must outlive them unchanged. The null
// at the end is how posix_spawn finds the length of the array.
std::vector<char*> PointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/local/bin:/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // An empty entry is the current folder.
    const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
    struct stat info {};
    // A folder can pass the X_OK test too, hence the check for a regular file.
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return {};
}

ChildProcess::ChildProcess(const std::string& program, std::vector<std::string> args,
                           const ChildOptions& options) {
  std::vector<char*> argv = PointersTo(args);
  std::vector<std::string> env_texts = EnvironmentWith(options.env);
  std::vector<char*> env = PointersTo(env_texts);

  int pipe_fds[2] = {-1, -1};
  // O_CLOEXEC keeps these descriptors out of the child; only the dup2 copies made below survive. A
  // child that inherited the write end of its own input would never see that input end.
  if (options.read_stdout && pipe2(pipe_fds, O_CLOEXEC) != 0) {
    throw HostError("cannot start " + program + ": " + std::strerror(errno));
  }
  int input_fds[2] = {-1, -1};
  if (options.write_stdin && pipe2(input_fds, O_CLOEXEC) != 0) {
    // Saved first, since close may overwrite errno.
    const int error = errno;
    if (pipe_fds[0] >= 0) {
      close(pipe_fds[0]);
      close(pipe_fds[1]);
    }
    throw HostError("cannot start " + program + ": " + std::strerror(error));
  }
  output_ = pipe_fds[0];
  input_ = input_fds[1];
  // Frames are megabytes: a larger pipe means far fewer switches between the two processes.
  if (output_ >= 0) fcntl(output_, F_SETPIPE_SZ, kPipeBytes);
  if (input_ >= 0) fcntl(input_, F_SETPIPE_SZ, kPipeBytes);
  char error_name[] = "/tmp/mervo-child-XXXXXX";
  errors_ = mkostemp(error_name, O_CLOEXEC);
  // The name goes at once, but the file lives as long as a descriptor to it is open, so nothing is
  // left in /tmp.
  if (errors_ >= 0) unlink(error_name);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (options.write_stdin) {
    posix_spawn_file_actions_adddup2(&actions, input_fds[0], 0);
  } else if (options.stdin_fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, options.stdin_fd, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  if (options.read_stdout) {
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  if (errors_ >= 0) posix_spawn_file_actions_adddup2(&actions, errors_, 2);
  for (size_t i = 0; i < options.extra_fds.size(); ++i) {
    posix_spawn_file_actions_adddup2(&actions, options.extra_fds[i], int(3 + i));
  }
  // `program` is used as a path, with no search of PATH. Errors come back as the return value,
  // which is why the message below uses `spawned` and not errno.
  const int spawned =
      posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  // The child has its own copies of these two ends. While we held the write end of its output,
  // Read would wait forever instead of seeing the end.
  if (pipe_fds[1] >= 0) close(pipe_fds[1]);
  if (input_fds[0] >= 0) close(input_fds[0]);
  if (spawned != 0) {
    pid_ = -1;
    throw HostError("cannot start " + program + ": " + std::strerror(spawned));
  }
}

ChildProcess::~ChildProcess() {
  // Wait sets pid_ to -1, so this runs just for a child nobody has waited for.
  if (pid_ > 0) {
    // Abandoned early (an error elsewhere): the child's work is not wanted any more.
    kill(pid_, SIGTERM);
    Wait();
  }
  if (input_ >= 0) close(input_);
  if (output_ >= 0) close(output_);
  if (errors_ >= 0) close(errors_);
}

bool ChildProcess::Write(const void* data, size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  // A pipe may take part of the data, so the loop goes on with the rest. Once the input is closed,
  // the answer is false unless `size` is 0.
  while (size > 0 && input_ >= 0) {
    const ssize_t n = write(input_, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= size_t(n);
  }
  return size == 0;
}

size_t ChildProcess::Read(void* data, size_t size) {
  auto* bytes = static_cast<char*>(data);
  size_t done = 0;
  // One read returns what the pipe holds at the moment, often less than asked; the loop fills the
  // buffer until the output ends.
  while (done < size && output_ >= 0) {
    const ssize_t n = read(output_, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += size_t(n);
  }
  return done;
}

std::string ChildProcess::ReadAll() {
  std::string text;
  char buffer[65536];
  size_t n;
  while ((n = Read(buffer, sizeof buffer)) > 0) text.append(buffer, n);
  return text;
}

void ChildProcess::CloseInput() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

void ChildProcess::Stop() {
  // The test matters: kill with -1 would signal every process we may signal.
  if (pid_ > 0) kill(pid_, SIGTERM);
}

int ChildProcess::Wait() {
  // Closed before the wait: a child that reads until its input ends would otherwise never exit,
  // and waitpid would never return.
  CloseInput();
  if (output_ >= 0) {
    close(output_);
    output_ = -1;
  }
  if (pid_ > 0) {
    while (waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }
  // The raw status from waitpid, to be read with ExitedCleanly; later calls answer the same stored
  // value.
  return status_;
}

std::string ChildProcess::LastErrorLine() const {
  if (errors_ < 0) return {};
  std::string text;
  char buffer[4096];
  ssize_t n;
  off_t at = 0;
  // The child's standard error shares this file's position, which stands where the child stopped
  // writing. pread uses its own offset, so it starts at the beginning and moves nothing.
  while ((n = pread(errors_, buffer, sizeof buffer, at)) > 0) {
    text.append(buffer, size_t(n));
    at += n;
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  const size_t newline = text.find_last_of('\n');
  std::string line = newline == std::string::npos ? text : text.substr(newline + 1);
  // ffmpeg's "[mov,mp4,m4a @ 0x5581fad4c440] " names a component and an address: noise here.
  const size_t tag_end = line.find("] ");
  // "[mp4 @ 0x1] No space" becomes "No space", while "[error] text" stays whole because it has no
  // " @ " before the bracket.
  if (!line.empty() && line[0] == '[' && tag_end != std::string::npos &&
      line.find(" @ ") < tag_end) {
    line = line.substr(tag_end + 2);
  }
  return line;
}

std::string ThreadedScaleFilter() {
  const unsigned cores = std::thread::hardware_concurrency();
  // hardware_concurrency may answer 0 when it cannot tell, which gives 1 thread here; 16 cores
  // give 4.
  return "scale=threads=" + std::to_string(std::clamp(cores, 1u, 4u));
}

bool ExitedCleanly(int status) {
  // A child ended by a signal has no exit code, so WIFEXITED is asked first.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace host
