// Prints the core's tables as the web page reads them, for the page's table rules tested under Node.js.
#include <cstdio>

#include "game/tables_json.h"

int main() {
  std::fputs(retrax::tablesJson().c_str(), stdout);
  return 0;
}
