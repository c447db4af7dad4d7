// The diagnostic log: texts appended to "logfile.log" in the current directory.
//
// Off by default; only an explicit LogSetSwitch(1) turns it on. The file is opened (and
// emptied) at the first text actually written and stays open, flushed after every text.
#pragma once

// Writes `text` when the log is on and `level` is not above the threshold 2. The text is cut
// to 4095 characters and sanitised: every character below 32 read as a signed byte (control
// codes and all bytes from 128 up) becomes a space, except line feed and carriage return.
void LogWrite(int level, const char* text);

// 0 turns the log off, any other value on.
void LogSetSwitch(int on);
int LogIsOn();

// Closes the file, so that the next written text starts a new, empty one.
void LogClose();
