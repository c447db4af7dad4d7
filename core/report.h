// The report line of the run-length encoders: "taux de compression : %f %% \n".
//
// It goes to standard output unless redirected, so that a program whose standard output
// carries data can send it elsewhere or drop it.
#pragma once

#include <cstdio>

// Where report lines go from now on; null drops them.
void ReportSetStream(std::FILE* stream);

// Writes one report line with `rate`, a percentage.
void ReportCompression(double rate);
