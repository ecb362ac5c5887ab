VERSION 2.00
Height = 10
End
