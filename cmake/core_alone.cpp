// Linked with one <module>_core library as a whole archive and nothing of the
// user interface: the link fails when the core library needs a widget, a GUI
// class or a function of a _ui library.
int main()
{
    return 0;
}
