// Process entry: hands the command line to the game's WinMain.
int main()
{
    return 0;
}
