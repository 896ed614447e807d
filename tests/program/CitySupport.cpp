// The city tests' recording window, request capture and fixture, shared here.
#include "../city/CityTestSupport.cpp"
