// Tarvo examines no command-line arguments.
#include "resources/program_resources.h"
#include "ui/start_up.h"

int main() {
  return runTarvo(platform::programResources());
}
