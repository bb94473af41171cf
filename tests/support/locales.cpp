#include "locales.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <utility>

#include "platform/gui.h"
#include "workfolder.h"

namespace fs = std::filesystem;

namespace yrmtest {

namespace {
// The locales of this process, in a folder of its own, removed at its end
// (by this process only: a forked child that ends normally leaves it).
struct Made {
  std::mutex lock;
  std::string dir;
  pid_t owner = 0;
  std::set<std::string> names;
  ~Made() {
    std::error_code ec;
    if (!dir.empty() && getpid() == owner) fs::remove_all(dir, ec);
  }
};
Made& made() {
  static Made m;
  return m;
}

const char* const kCategories[] = {"LC_CTYPE",     "LC_NUMERIC",     "LC_TIME",          "LC_MONETARY",
                                   "LC_MESSAGES",  "LC_PAPER",       "LC_NAME",          "LC_ADDRESS",
                                   "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"};

// The definition of `source`'s locale with every category its own but the
// collation, which no test needs and which takes most of localedef's time.
std::string definition(const std::string& source) {
  std::string text = "LC_COLLATE\ncopy \"POSIX\"\nEND LC_COLLATE\n";
  for (const char* c : kCategories) text += std::string(c) + "\ncopy \"" + source + "\"\nEND " + c + "\n";
  return text;
}

// Starts localedef for `name` in `dir`, its output in name.log; its process.
pid_t startLocaledef(const std::string& dir, const std::string& name) {
  const size_t dot = name.find('.');
  const std::string source = name.substr(0, dot),
                    charmap = dot == std::string::npos ? "UTF-8" : name.substr(dot + 1);
  const std::string input = dir + "/" + source + ".def", log = dir + "/" + name + ".log",
                    out = dir + "/" + name;
  Spit(input, definition(source));
  std::vector<std::string> words = {"localedef", "-i", input, "-f", charmap, out};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
    }
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}
}  // namespace

bool MakeLocales(const std::vector<std::string>& names, std::string& error) {
  Made& m = made();
  std::lock_guard<std::mutex> g(m.lock);
  if (m.dir.empty()) {
    char tmpl[] = "/tmp/yrmtest-locales-XXXXXX";
    if (!mkdtemp(tmpl)) {
      error = "cannot make a folder for the test locales";
      return false;
    }
    m.dir = tmpl;
    m.owner = getpid();
    setenv("LOCPATH", m.dir.c_str(), 1);
  }
  std::vector<std::pair<std::string, pid_t>> running;
  for (const std::string& name : names)
    if (!m.names.count(name)) running.emplace_back(name, startLocaledef(m.dir, name));
  error.clear();
  for (const auto& [name, pid] : running) {
    int status = 0;
    const bool ran = pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status);
    // localedef warns with status 1 about what it still wrote; the locale
    // counts when the C library can load it.
    locale_t loaded = ran ? newlocale(LC_ALL_MASK, name.c_str(), locale_t(0)) : locale_t(0);
    if (loaded) {
      freelocale(loaded);
      m.names.insert(name);
      continue;
    }
    std::string said = Slurp(m.dir + "/" + name + ".log");
    if (said.size() > 400) said = said.substr(0, 400) + "...";
    if (ran && WEXITSTATUS(status) == 127) said = "localedef not found";
    error += "cannot make the locale " + name + " with localedef (" + said +
             "): run scripts/setup, which installs the Debian package locales (localedef and the locale "
             "sources)\n";
  }
  return error.empty();
}

CLocale::CLocale(const std::string& name) {
  pf::InitGui();
  if (name == "C") {
    active_ = std::setlocale(LC_ALL, "C") != nullptr;
    return;
  }
  // The decimal-comma locales are made together, in parallel: a test that
  // takes one of them takes them all.
  std::vector<std::string> names = {name};
  for (const std::string& n : kDecimalCommaLocales)
    if (n == name) names = kDecimalCommaLocales;
  std::string error;
  if (!MakeLocales(names, error)) {
    ADD_FAILURE() << error;
    return;
  }
  if (!std::setlocale(LC_ALL, name.c_str())) {
    ADD_FAILURE() << "the C library does not take the locale " << name << " made in "
                  << std::getenv("LOCPATH");
    return;
  }
  active_ = true;
}

CLocale::~CLocale() { std::setlocale(LC_ALL, "C"); }

}  // namespace yrmtest
