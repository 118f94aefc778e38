/*
 * Runs ip found through PATH, without a shell, and blocks until it ends, so its effects are in
 * place on return.
 */
#include "tests/support/IpCommand.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quindle::test {

bool ip(std::vector<std::string> arguments, bool quiet) {
    arguments.insert(arguments.begin(), "ip");
    std::vector<char*> argv;
    // These pointers reach into the strings, so arguments must stay unchanged until the spawn.
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    int spawned = posix_spawnp(&child, "ip", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Death by a signal counts as failure too.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace quindle::test
