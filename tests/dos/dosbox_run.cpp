/*
 * Prepares a host directory that DOSBox mounts as drive C:, runs a batch there in a child process,
 * and reads results back as plain host files. Commands and floppy mounts gather in memory until
 * the run turns them into RUN.BAT and DOSBox arguments, so both must be added before it. Outside
 * tools run in forked children too, and their exit status decides success.
 */
#include "dosbox_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace dos {

DosBoxRun::DosBoxRun(std::string_view name)
    : drive_(std::filesystem::path{SREDNIA_DOS_TEST_DIR} / std::string{name}) {
  // Files left by an earlier run of the same name would otherwise pass for results of this one.
  std::filesystem::remove_all(drive_);
  std::filesystem::create_directories(drive_);
  const std::filesystem::path build{SREDNIA_DOS_BUILD_DIR};
  for (const auto& program : {build / "SREDNIA.COM", build / "tests/dos/programs/KEYS.COM",
                              build / "tests/dos/programs/MEANS.COM"}) {
    std::filesystem::copy_file(program, drive_ / program.filename());
  }
  batch_ = "@echo off\r\n";
}

void DosBoxRun::put(std::string_view file, std::string_view bytes) {
  std::ofstream out(drive_ / std::string{file}, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that can't be opened reads as an empty string, the same as an empty file; exists() tells
// them apart.
std::string DosBoxRun::get(std::string_view file) const {
  std::ifstream in(drive_ / std::string{file}, std::ios::binary);
  return {std::istreambuf_iterator<char>{in}, {}};
}

bool DosBoxRun::exists(std::string_view file) const {
  return std::filesystem::exists(drive_ / std::string{file});
}

void DosBoxRun::line(std::string_view command) {
  batch_ += command;
  batch_ += "\r\n";
}

// The shell opens a line's output file before it looks at the line's condition, so each line
// appends: a file that one line wrote is not emptied again by the next. The file gets a digit for
// each level the errorlevel reaches, the highest last.
void DosBoxRun::keep_errorlevel(std::string_view file) {
  const std::string f{file};
  line("if not errorlevel 1 echo 0 >>" + f);
  line("if errorlevel 1 echo 1 >>" + f);
  line("if errorlevel 2 echo 2 >>" + f);
}

// The last digit wins: a level of 5 leaves 1 and then 2 in the file, and gives 2.
int DosBoxRun::errorlevel(std::string_view file) const {
  const std::string text = get(file);
  const std::size_t last = text.find_last_of("012");
  return last == std::string::npos ? -1 : text[last] - '0';
}

namespace {

// Runs a program with `args` in the directory `where`, its output thrown away; true when it ended
// with status 0.
bool run_tool(std::vector<std::string> args, const std::filesystem::path& where = ".") {
  // The pointers lead into the strings of `args`, which must stay unchanged until the exec.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(where.c_str()) != 0) _exit(126);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(126);
    execv(argv[0], argv.data());
    // _exit leaves alone the stdio buffers copied from the parent, which exit would flush a second
    // time.
    _exit(127);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

}  // namespace

bool DosBoxRun::floppy(char letter, std::string_view file, std::size_t filled) {
  const std::string image = path(file).string();
  std::filesystem::remove(image);
  if (!run_tool({SREDNIA_MFORMAT, "-C", "-f", "160", "-i", image, "::"})) return false;
  if (filled != 0) {
    const std::string fill = image + ".fill";
    put(std::filesystem::path(fill).filename().string(), std::string(filled, 'F'));
    if (!run_tool({SREDNIA_MCOPY, "-i", image, fill, "::FILL.BIN"})) return false;
  }
  // Reached only once the image is ready, so a failed floppy adds no mount to the run.
  mounts_.push_back(std::string("imgmount ") + letter + " " + image + " -t floppy");
  return true;
}

bool DosBoxRun::unpack(const std::filesystem::path& zip) {
  // The child enters drive C: before unpacking, so a relative `zip` would be looked up there.
  return run_tool({SREDNIA_CMAKE, "-E", "tar", "xf", zip.string()}, drive_);
}

std::string DosBoxRun::floppy_file(std::string_view image, std::string_view file) const {
  const std::string copy = path(file).string() + ".copy";
  // A copy from an earlier call must not be read as the result if mcopy fails now.
  std::filesystem::remove(copy);
  if (!run_tool(
          {SREDNIA_MCOPY, "-n", "-i", path(image).string(), "::" + std::string{file}, copy})) {
    return "(missing)";
  }
  std::ifstream in(copy, std::ios::binary);
  return {std::istreambuf_iterator<char>{in}, {}};
}

bool DosBoxRun::run(int seconds) {
  put("RUN.BAT", batch_);
  const std::string mount = "mount c " + drive_.string();
  const std::string limit = std::to_string(seconds);
  // timeout ends DOSBox after `limit` seconds, and kills it 5 seconds later if it is still there;
  // its own status is then not 0, so a hang comes back as false.
  std::vector<std::string> args{"timeout",      "-k",         "5",     limit,
                                SREDNIA_DOSBOX, "-noconsole", "-conf", SREDNIA_DOSBOX_CONF,
                                "-c",           mount};
  for (const std::string& m : mounts_) args.insert(args.end(), {"-c", m});
  args.insert(args.end(), {"-c", "c:", "-c", "call RUN.BAT", "-c", "exit"});
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // DOSBox writes its own messages; the tests read only the drive.
    const std::string log = drive_.string() + ".log";
    if (std::freopen(log.c_str(), "w", stdout) == nullptr) _exit(126);
    if (std::freopen(log.c_str(), "a", stderr) == nullptr) _exit(126);
    // Unlike execv in run_tool, this searches PATH, which the bare name "timeout" needs.
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace dos
