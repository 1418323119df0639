// The credential store moved to the services layer, where LAN sync keeps its pairing codes too.
#pragma once

#include "services/credential_store.h"
