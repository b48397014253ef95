#include "staff_support.h"
