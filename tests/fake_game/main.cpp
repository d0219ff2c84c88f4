// Stands in for acs.exe in the start tests: writes what it was started with into started.txt in its
// working folder (whole, by a rename), with the race.ini named in race_ini.where beside it.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    std::ostringstream log;
    log << "arguments " << argc - 1 << "\n";
    for (int i = 1; i < argc; ++i)
        log << "argument " << argv[i] << "\n";
    log << "folder " << std::filesystem::current_path().string() << "\n";
    for (const char* name :
         {"SteamAppId", "SteamGameId", "STEAM_COMPAT_DATA_PATH", "STEAM_COMPAT_CLIENT_INSTALL_PATH"}) {
        const char* value = std::getenv(name);
        log << name << " " << (value ? value : "(none)") << "\n";
    }
    std::ifstream where("race_ini.where");
    std::string race_ini;
    std::getline(where, race_ini);
    std::ifstream ini(race_ini, std::ios::binary);
    log << "race.ini\n";
    if (ini) log << ini.rdbuf();
    {
        std::ofstream out("started.part", std::ios::binary);
        out << log.str();
    }
    std::error_code error;
    std::filesystem::rename("started.part", "started.txt", error);
    return error ? 1 : 0;
}
