#include "mis_search.h"
