// The entry point that shows a stored document lives with the document views.
#pragma once

#include "ui/office/office_opener.h"
