// A test program's precompiled header: the app's (TivolanPch.h) and GoogleTest.
#include "TivolanPch.h"

#include <gtest/gtest.h>
