#include "pc/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <utility>

extern char** environ;

namespace pc {

Printer::Printer(std::string target, std::string command_log)
    : target_(std::move(target)), command_log_(std::move(command_log)) {}

Printer::~Printer() {
  if (out_) std::fclose(out_);
  EndCommand();
}

uint8_t Printer::In(uint16_t port) {
  switch (port - kBase) {
    case 0:
      return data_;
    case 1:
      return status_;
    case 2:
      return static_cast<uint8_t>(control_ | 0xE0);
    default:
      return 0xFF;
  }
}

void Printer::Out(uint16_t port, uint8_t value) {
  switch (port - kBase) {
    case 0:
      data_ = value;
      break;
    case 2: {
      // Control bit 0 drives the strobe line (inverted): the printer takes
      // the latched byte when the strobe is asserted.
      bool strobe_was = control_ & 0x01;
      control_ = value;
      if (!strobe_was && (value & 0x01)) Write(&data_, 1);
      break;
    }
    default:
      break;
  }
}

// Runs the command through the shell with a pipe as its input; its output and
// error messages go to the log, so they never land on the program's screen.
bool Printer::StartCommand() {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], STDIN_FILENO);
  const char* log = command_log_.empty() ? "/dev/null" : command_log_.c_str();
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log, O_WRONLY | O_CREAT | O_APPEND,
                                   0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  const std::string command = target_.substr(1);
  char sh[] = "/bin/sh", dash_c[] = "-c";
  char* argv[] = {sh, dash_c, const_cast<char*>(command.c_str()), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[0]);
  if (spawned != 0) {
    ::close(pipe_fds[1]);
    return false;
  }
  command_pid_ = pid;
  command_input_ = pipe_fds[1];
  return true;
}

// A command that stopped reading must not end the program with SIGPIPE: the
// signal is held back while writing and taken away if it came.
bool Printer::WriteCommand(const void* data, size_t size) {
  sigset_t pipe_signal, old;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &old);
  const auto* bytes = static_cast<const uint8_t*>(data);
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(command_input_, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (done < size && errno == EPIPE) {
    const timespec no_wait{0, 0};
    sigtimedwait(&pipe_signal, nullptr, &no_wait);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  bytes_printed_ += done;
  return done == size;
}

bool Printer::EndCommand() {
  if (command_pid_ < 0) return true;
  ::close(command_input_);
  command_input_ = -1;
  int status = 0;
  pid_t waited;
  do {
    waited = ::waitpid(command_pid_, &status, 0);
  } while (waited < 0 && errno == EINTR);
  command_pid_ = -1;
  return waited >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool Printer::EnsureOpen() {
  if (is_command()) return command_pid_ >= 0 || StartCommand();
  if (out_) return true;
  if (failed_ || target_.empty()) return false;
  out_ = std::fopen(target_.c_str(), "ab");
  if (!out_) failed_ = true;
  return out_ != nullptr;
}

bool Printer::Write(const void* data, size_t size) {
  if (size == 0) return true;
  bool written = false;
  if (!EnsureOpen()) {
    written = false;
  } else if (is_command()) {
    written = WriteCommand(data, size);
  } else {
    size_t n = std::fwrite(data, 1, size, out_);
    bytes_printed_ += n;
    // Keep the spool file complete on disk: the run may end at any moment.
    written = n == size && std::fflush(out_) == 0;
  }
  if (!written) job_failed_ = true;
  return written;
}

bool Printer::Flush() {
  bool ok = !job_failed_;
  job_failed_ = false;
  if (is_command()) return EndCommand() && ok;
  if (out_ && std::fflush(out_) != 0) ok = false;
  return ok;
}

}  // namespace pc
