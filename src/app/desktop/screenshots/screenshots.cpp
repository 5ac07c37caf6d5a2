// Defines a main that does nothing and returns zero.
int main(){}
