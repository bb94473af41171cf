// Operators' locales for tests: made with localedef into a folder of this
// test process (LOCPATH points there), so no locale need be installed on the
// machine, and the process's C locale switched to one for a scope.
#pragma once
#include <string>
#include <vector>

namespace yrmtest {

// Locales that write a decimal comma (and group thousands with a point or a
// narrow blank); texts and numbers are tried under each.
inline const std::vector<std::string> kDecimalCommaLocales = {"de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8"};
// The same with the C locale first: a table of texts runs under each.
inline const std::vector<std::string> kTextLocales = {"C", "de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8"};
// A locale whose capital of "i" is not "I", nor "I" that of "i".
inline const std::string kTurkishLocale = "tr_TR.UTF-8";

// Makes each locale ("de_DE.UTF-8": source de_DE, character map UTF-8) not
// made yet in this process, all at once, and sets LOCPATH to their folder,
// which is removed when the process ends. False, with the reason in
// `error`, when one cannot be made (localedef or its sources missing).
bool MakeLocales(const std::vector<std::string>& names, std::string& error);

// The process's C locale (every category) is `name` for the object's life,
// "C" again after. A locale that cannot be made fails the test with the
// reason and leaves "C". The toolkit is started first (offscreen), so that
// its start cannot undo the switch.
class CLocale {
 public:
  explicit CLocale(const std::string& name);
  ~CLocale();
  CLocale(const CLocale&) = delete;
  CLocale& operator=(const CLocale&) = delete;
  bool Active() const { return active_; }

 private:
  bool active_ = false;
};

}  // namespace yrmtest
