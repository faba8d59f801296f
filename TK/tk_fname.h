// tk_file_name / tk_file_wname: a path split into drive, folder, name and
// extension. On Linux the drive is always empty and the folder ends in '/'.
// Plain values; any thread may use its own.
#pragma once

#include <string>

class tk_file_name {
 public:
  // An empty path takes the program file's folder and extension and leaves
  // the name empty; any other path is made absolute first, then split.
  // REQUIRES: path not null (internal error tk_fname 31).
  explicit tk_file_name(const char* path);
  explicit tk_file_name(const std::string& path) : tk_file_name(path.c_str()) {}

  std::string path() const { return drive + dir + name + ext; }
  std::string folder() const { return drive + dir; }

  std::string ext;    // with its dot
  std::string drive;  // always empty here
  std::string name;
  std::string dir;  // with its final '/'

 private:
  void initialize(const char* path);
};

class tk_file_wname {
 public:
  // REQUIRES: path not null (internal error tk_fname 81).
  explicit tk_file_wname(const char16_t* path);
  explicit tk_file_wname(const std::u16string& path) : tk_file_wname(path.c_str()) {}

  std::u16string path() const { return drive + dir + name + ext; }
  std::u16string folder() const { return drive + dir; }

  std::u16string ext;
  std::u16string drive;
  std::u16string name;
  std::u16string dir;

 private:
  void initialize(const char16_t* path);
};
