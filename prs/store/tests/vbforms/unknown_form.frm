VERSION 2.00
Begin Picture Pic1
End
