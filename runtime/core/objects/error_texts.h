// The run-time's string table of error texts.
#pragma once

#include <span>

#include "win/kernel.h"

std::span<const StringEntry> ErrorTexts();
