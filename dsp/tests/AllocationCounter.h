#pragma once

// Number of calls to the global operator new so far in this test program (all threads).
long allocation_count();
