/* The floor of the start-up benchmark: a process that starts and ends at once. */
int main(void) { return 0; }
