// quennet: starts the host, or runs a sub-command (init, run, drive).
int main() { return 0; }
