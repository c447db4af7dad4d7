#include "core/log.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kLevelThreshold = 2;
constexpr std::size_t kLongestText = 4095;
constexpr const char* kLogFileName = "logfile.log";

int logSwitch = 0;
std::FILE* logFile = nullptr;

}  // namespace

void LogWrite(int level, const char* text)
{
    if (!logSwitch || !text || !*text || level > kLevelThreshold) return;
    char line[kLongestText + 1];
    std::size_t length = 0;
    while (length < kLongestText && text[length]) ++length;
    for (std::size_t i = 0; i < length; ++i) {
        const signed char c = static_cast<signed char>(text[i]);
        line[i] = (c < 32 && c != '\n' && c != '\r') ? ' ' : text[i];
    }
    line[length] = 0;
    if (!logFile) {
        logFile = std::fopen(kLogFileName, "w+");
        if (!logFile) return;  // dropped; the next text tries again
    }
    std::fputs(line, logFile);
    std::fflush(logFile);
}

void LogSetSwitch(int on) { logSwitch = on != 0; }

int LogIsOn() { return logSwitch; }

void LogClose()
{
    if (logFile) std::fclose(logFile);
    logFile = nullptr;
}
