// The smallest C++ program, the baseline for the program's peak memory.
int main() { return 0; }
