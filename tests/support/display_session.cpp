// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/display_session.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tavimo::test {

DisplaySession::DisplaySession(const std::string& dir, const std::vector<std::string>& parts) {
    ChildPipe said;
    if (!said.Ok()) {
        throw std::runtime_error("no pipe for the session's script");
    }
    const std::string errors = dir + "/session.log";
    Launch launch;
    launch.argv = {"bash", TAVIMO_SESSION_SCRIPT, dir};
    launch.argv.insert(launch.argv.end(), parts.begin(), parts.end());
    launch.stdoutFd = said.WriteEnd();
    launch.output = errors;
    script_ = ChildProcess(launch);
    said.CloseWrite();
    LineReader reader(said.ReadEnd());
    std::string line;
    // A server may take a while on a loaded machine; the script gives each
    // part 30 seconds.
    while (reader.Next(line, 120000)) {
        if (line == "ready") {
            return;
        }
        const auto eq = line.find('=');
        if (eq != std::string::npos) {
            env_[line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    std::ifstream log(errors);
    throw std::runtime_error("the session did not start: " +
                             std::string(std::istreambuf_iterator<char>(log), {}));
}

std::string DisplaySession::Get(const std::string& name) const {
    const auto found = env_.find(name);
    return found == env_.end() ? std::string() : found->second;
}

} // namespace tavimo::test
