// Linked with one layer whole and only the layers below it: the program exists to fail
// the build when that layer calls something above it.
int main() {
    return 0;
}
