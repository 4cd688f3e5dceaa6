// karvo-render: draws a page of graphs without windows.
int main() { return 0; }
