// KVPRS30's string table: the group and detail texts of its result codes.
#pragma once

#include <span>

#include "win/kernel.h"

std::span<const StringEntry> PrsErrorTexts();
