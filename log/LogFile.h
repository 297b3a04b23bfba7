#pragma once
// Module LogFile. Configuration part: the configuration values and LoadConfiguration, which
// sets them once at start from the configuration file (the file named by a "cfg=" argument, else
// "kemo.cfg" beside the program file, else the system-wide one of an installed program, e.g.
// /etc/quindaro/kemo.cfg). It never writes the file and never reports a problem: anything unusable
// gives the defaults, i.e. no practice log.

#include <cstdint>
#include <string>
#include <vector>

namespace qd {

// --- configuration ---------------------------------------------------------------------------------
// Set by LoadConfiguration and only read by the program afterwards (tests may set them directly).
extern std::string ConfigFilePath;   // the configuration file that was read
extern std::string LogFolder;        // practice log folder ending with "/", or empty: no log
extern bool LogEnabled;              // exactly when LogFolder is not empty
extern int32_t MinimumLog;           // least right+wrong count of a series worth logging; 0 default
extern std::string ClassFolder;      // the teacher's class folder ending with "/", or empty: none

// Whether the configured class folder names an existing folder (the menu offers the overview then).
bool ClassFolderExists(const std::string& classFolder);

// A folder value of the configuration file as the program uses it: a whole "%NAME%" is replaced by
// the value of environment variable NAME (not cleaned further), and a non-empty result gets one
// closing "/". Empty stays empty.
std::string FolderFromValue(std::string value);

// The system-wide configuration file of the program file `programFile` when it lies in the bin
// folder of an installation, by the folders of the file system hierarchy for its prefix; empty for
// a program file elsewhere (a build folder, a copy). The prefix is read off the program's own
// folder, so that an installation unpacked below another folder (DESTDIR, dpkg-deb -x) has its own:
//   <root>/usr/bin/qd           <root>/etc/quindaro/kemo.cfg      (the Debian package)
//   <root>/opt/<name>/bin/qd    <root>/etc/opt/<name>/kemo.cfg
//   <prefix>/bin/qd             <prefix>/etc/quindaro/kemo.cfg    (e.g. /usr/local/etc/quindaro)
// The installation (CMakeLists.txt) puts the example file where this looks.
std::string SystemConfigFile(const std::string& programFile);

// Sets the four values. `args` are the command-line arguments without the program name; the last
// one that starts with "cfg=" (prefix in any case) names the configuration file, as typed.
// Otherwise it is "kemo.cfg" in the folder of `programFile` when there is anything of that name
// (even a file that sets nothing, or one that cannot be read: it is the one an administrator put
// there), else SystemConfigFile(programFile) when the program has one. The log folder comes from the
// key "LogFilePath" (a folder, or "%NAME%" for the value of environment variable NAME);
// "MinimumLog" is read only when the log is enabled and is 0 unless it is a 32-bit whole number.
// The class folder comes from the key "ClassFolder" by the same rules as the log folder, whether
// or not the log is enabled.
void LoadConfiguration(const std::vector<std::string>& args, const std::string& programFile);

// The same for the running program: argv[1..argc-1] and the real program file (/proc/self/exe,
// argv[0] when that cannot be resolved). Uses no Qt: it runs before the application object exists.
void LoadConfiguration(int argc, char** argv);

} // namespace qd
