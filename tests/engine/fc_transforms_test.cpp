#include "engine/fc_bitmap.h"

#include <gtest/gtest.h>
