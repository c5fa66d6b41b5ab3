#pragma once

// One run of DOSBox for the tests: a drive C: of its own, filled with the programs and the files
// a batch needs, the batch run, and what it left behind read back.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

class DosBoxRun {
 public:
  // A fresh directory for drive C: with SREDNIA.COM, KEYS.COM and MEANS.COM in it.
  explicit DosBoxRun(std::string_view name);

  // A file of drive C:, named in 8.3 upper case.
  void put(std::string_view file, std::string_view bytes);
  [[nodiscard]] std::string get(std::string_view file) const;
  [[nodiscard]] bool exists(std::string_view file) const;

  // Makes `file` of drive C: the image of an empty 160 KiB floppy disk (FAT12, 313 clusters of
  // 512 bytes) with mtools, then fills it with a file of `filled` bytes; and mounts it as drive
  // `letter` for the run. False when mtools failed.
  bool floppy(char letter, std::string_view file, std::size_t filled);
  // Unpacks the .zip `zip` (a host path) into drive C:, with CMake's own unpacker; false when it
  // failed.
  bool unpack(const std::filesystem::path& zip);

  // A file of such a disk, as mtools reads it; "(missing)" when there is none.
  [[nodiscard]] std::string floppy_file(std::string_view image, std::string_view file) const;

  // Adds a line to the batch; "\r\n" is added.
  void line(std::string_view command);
  // Adds the lines that write the errorlevel the last command left (0, 1, or 2 for 2 or more)
  // to `file`, as one digit.
  void keep_errorlevel(std::string_view file);
  [[nodiscard]] int errorlevel(std::string_view file) const;  // -1 when the file is missing

  // Runs the batch, then DOSBox ends; false when it took longer than `seconds`.
  bool run(int seconds);

 private:
  [[nodiscard]] std::filesystem::path path(std::string_view file) const { return drive_ / file; }

  std::filesystem::path drive_;
  std::string batch_;
  std::vector<std::string> mounts_;  // DOSBox's commands, before the batch
};

}  // namespace dos
