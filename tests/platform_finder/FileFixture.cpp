#include "support/FileFixtureImpl.h"
