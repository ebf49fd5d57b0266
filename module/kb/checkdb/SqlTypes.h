// Field type codes of the structure records (0 .. 16) as SQL column types,
// for the embedded SQLite file and for a PostgreSQL server.
#pragma once

#include <string>

#include "KbConnection.h"

namespace ie::kb {

std::string SqlColumnType(int code, int size, TKbDriver driver);

}  // namespace ie::kb
