// The terminal shell: placeholder entry until the engine lands.
int main() { return 0; }
