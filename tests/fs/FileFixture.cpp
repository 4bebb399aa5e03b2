#include "platform_finder/FileFixtureImpl.h"
