/*
 * Passes the command line to runApplication and returns its exit code.
 */
#include "ui/frame/startup.h"

int main(int argc, char **argv) { return vexo::runApplication(argc, argv); }
