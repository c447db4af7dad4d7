// A deterministic English-like text: sentences of common words with their usual frequencies,
// commas, full stops and paragraphs, the same bytes on every machine for the same size.
#pragma once

#include <cstddef>
#include <string>

std::string EnglishText(std::size_t size);
