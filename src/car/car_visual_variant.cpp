#include "car/car_visual_variant.h"
