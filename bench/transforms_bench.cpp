#include "photo.h"
#include "ratio_reporter.h"
