#include <cstdint>
#include <cstdio>

#include "core/log.h"
#include "core/qnbuffer.h"

void qnbuffer::Dump() const
{
    if (!LogIsOn())
        return;  // every byte is a call of its own: skip the loop while nothing is written
    char text[64];
    std::snprintf(text, sizeof text, "\n--- dump (ptr:%ld,length:%ld) ---\n",
                  static_cast<long>(reinterpret_cast<std::intptr_t>(data)),
                  static_cast<long>(length));
    LogWrite(2, text);
    for (std::int32_t i = 0; i < length; ++i) {
        std::snprintf(text, sizeof text, "%02X ", static_cast<unsigned char>(data[i]));
        LogWrite(2, text);
    }
    LogWrite(2, "\n");
}
